// Offers to burn the drawing's entities into the image.
#pragma once

// When the drawing holds entities, asks main prompt 597 (yes, no, cancel) and on yes runs the
// burn command and answers its result; otherwise 0.
int BurnPickedEntitiesPrompt();
