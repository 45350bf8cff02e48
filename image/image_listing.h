// The list of the drawing's image definitions that the information command prints.
#pragma once

// 1 when the image dictionary was listed; 0 when there is none, it cannot be opened or it is
// empty.
int IsmListImageDefs();
