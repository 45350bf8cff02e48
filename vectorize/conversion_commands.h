// The conversion and tracing commands: JTRACE, JVECTOR, JSMOOTH, JCONVRT and JECONVRT.
#pragma once

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJTRACE();
int CmdJVECTOR();
int CmdJSMOOTH();
int CmdJCONVRT();
int CmdJECONVRT();
