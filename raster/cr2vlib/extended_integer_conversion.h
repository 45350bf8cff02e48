// Rewrites the current database from pixel form into extended integers (1/1024 pixel), once,
// before junction processing; afterwards the geometry tolerance is one pixel (1024).
#pragma once

void convert_to_extended_integer();
