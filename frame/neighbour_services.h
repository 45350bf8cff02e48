// What the frame calls of the other parts of the plug-in: command handlers, start and release
// steps, configuration hooks and settings.
#pragma once

#include <cwchar>

// Command handlers of the editing, image, rasterizing and recognition commands. Their answers
// are ignored by the command functions.
int CmdJTRACE();
int CmdJPASTE();
int CmdJSAVE();
int CmdJCUT();
int CmdJCROP();
int CmdJERASE();
int CmdJSPECKL();
int CmdJCOPY();
int CmdJMOVE();
int CmdJSCALE();
int CmdJROTATE();
int CmdJMIRROR();
int CmdJDESKEW();
int CmdJVECTOR();
int CmdJINFO();
int CmdJCHANGE();
int CmdJCREATE();
int CmdJSMOOTH();
int CmdJINVERT();
int CmdJRESIZE();
int CmdJTURN();
int CmdJARRAY();
int OpenHelpFile();
int ReleaseAllImages();
int CmdJREFLCT();
int CmdJCONVRT();
int CmdJRUB();
int CmdJOSNAP();
int CmdJEDGE();
int CmdJECONVRT();
int CmdJARC();
int CmdJCIRCLE();
int CmdJLINE();
int CmdJOFFSET();
int CmdJADESKEW();
int CmdJKEZ();
int CmdJBURN();
int RunRasterSnap(int mode);
int CmdJWARP();
int CmdJVSCAN();
int CmdJSCAN();
int CmdJCELEV();
int CmdJRAHEAD();
int CmdJRELIMIT();
int CmdJJOIN();
int CmdJVSKEW();
int CmdJCONCEN();
int CmdJCALIKE();
int CmdJAUTOSNAP();
int CmdJACLEAN();
int CmdJCLEANIOP();
int CmdJSLICE();
int CmdJRECTANGLE();
int CmdJLINE2();
int CmdJCLINE();
int CmdJCARC();
int CmdJCCIRCLE();
int CmdJCCIRCLE2P();
int CmdJHYBRIDMODE();
int CmdJROTRECTANGLE();
int CmdJMCOPY();
int CmdJCOORDS();
int CmdJUNDO();
int Rasterization();
int CmdTESTPLOT();
int CmdJTEXT();
int CmdJCTEXT();
int CmdJHTEXT();
int CmdJTCONVRT();
int CmdJTCONFIG();
int CmdJTRAIN();
int CmdJACTIVE();
int CmdJATTACH();
int CmdJFILTER();
int CmdJSEPARATE();
int CmdJREDUCE();
int CmdJBITONAL();
int CmdJDETACH();
int CmdJUNEMBED();
int CmdJUNEMBEDALL();
int CmdJPDFATTACH();
int CmdJPDFSAVE();
int CmdJIMPORT();
int CmdJREFERENCE();
int CmdJEXPORT();

// 1 when the active image's host definition has its image loaded.
int IsmImageDefIsLoaded();
// The active image's extent in drawing coordinates, for the information command.
void PrintImageExtents();

// Start, load and release steps.
int InitDrawingRasterState(int runFlag);
int IsmSetImageQuality(int quality);
int IsmCheckMissingImageFiles();
int IsmConvertImagesToTiff();
void IsmFreeDrawBuffer();
void SaveTextRecognitionData();

// Host system variable exchange around host commands: sets the integer variable named by main
// prompt 262 and answers its previous value.
int ExchangeSysVar(int value);

// Save watching and document switches.
int StoreSaverObject();
int EraseSaverObject();
void RegisterSaverClass();
void UnregisterSaverClass();
void SaveImagesOnDrawingSave();
// The same at the start of a drawing save: the images replace their files when the save completes.
void StageImagesOnDrawingSave();
int UseMessageBoxes();
void RecordLastEntity();
void ReleaseIfPendingAtCommandEnd();
void ClearReleaseAtCommandEnd();
void IsmConvertAfterCommand();

// Configuration hooks and settings read elsewhere.
int AddTextAmbiguous(const wchar_t* entry);
int AddTextFontFile(const wchar_t* path);
const wchar_t* AddTextDictionary(const wchar_t* path);
void SetTextConfigNames(wchar_t** names);
extern int ConvertSetting73;
extern wchar_t HatchLayerName[256];
extern wchar_t LineStyleLayerName[256];
extern int RasterizeSwitch79;
