// The configuration file "jovrast.cfg": lines of KEY = value, whose key names are main prompt
// texts, read into an image record over its defaults.
#pragma once

#include <cstdio>
#include <string>

#include "frame/image_record.h"

// Sets the defaults, finds the file on the support path and reads it. 0 only when the defaults
// could not be set (nothing is read then), else 1.
int ReadConfigFile(ImageRecord* record);

// Reads the lines of an open configuration file into the record (which holds its defaults):
// every key applied, every bad line reported, then the sheet code fitted to the units. 0 when
// memory ran out while building a suffix list, else 1.
int ReadConfigLines(ImageRecord* record, std::FILE* file);

// The number at the start of the text, in inches: a negative or infinite number gives 0, and the
// value is taken as millimetres in a metric record.
double ParseConfigLength(const wchar_t* text, const ImageRecord* record);

// Reports a bad line on the command line: the key as cleaned and its value.
void ConfigLineError(const std::wstring& key, const std::wstring& value);
