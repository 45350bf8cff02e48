// The information page, the help file, the hybrid drawing switch, the raster object-snap list,
// burning every drawing entity into the image and the commands that only print a message.
#pragma once

#include <cstdint>

// The raster object-snap mode word that JOSNAP sets: an OR of host object-snap bit values.
extern std::int32_t RasterOsnapMode;
// 1 asks the next rasterization to take every entity of the drawing without asking; the
// rasterization clears it.
extern int BurnAllEntities;

int CmdJINFO();
int OpenHelpFile();
int CmdJHYBRIDMODE();
int CmdJOSNAP();
int CmdJBURN();
int CmdJKEZ();
int CmdJSCAN();
int CmdJVSCAN();
