// The information page, the help file, the hybrid drawing switch, the raster object-snap list,
// burning every drawing entity into the image and the commands that only print a message.
#pragma once

#include <cstdint>

// The raster object-snap mode word that JOSNAP sets: an OR of host object-snap bit values.
extern std::int32_t RasterOsnapMode;

int CmdJINFO();
int CmdJHYBRIDMODE();
int CmdJOSNAP();
int CmdJBURN();
int CmdJKEZ();
int CmdJSCAN();
int CmdJVSCAN();
