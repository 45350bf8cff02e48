// Writer codes: the integer that chooses the host codec (and, for TIFF, the compression and how
// the rows are organised in the file) when an image is written through the host imaging library.
// Code 0 means the format of the file the image was read from.
#pragma once

// The host codec number of a writer code: 2 (TIFF) for an unknown code.
int CodecIndexFromWriterCode(int writerCode);
// The writer code of a host codec number 0..12; 0 for any other number.
int WriterCodeFromCodecIndex(int codecIndex);
// The TIFF compression number of writer codes 1..11 (0 for the others).
int TiffCompressionFromWriterCode(int writerCode);
// The TIFF data organisation that writer codes 1..7 set; -1 where the codec's own is kept.
int TiffOrganizationFromWriterCode(int writerCode);

// A format id of the bitonal save table: 6 -> 12, 10 -> 5, 23 -> 4, any other -> 1.
int WriterCodeFromSaveFormat(int formatCode);
// The configured TIFF compression: 1 -> 4, 2 -> 5, 4 -> 6, 5 -> 7, any other -> 1.
int TiffWriterCodeFromConfig(int tiffCompression);
// The reverse: 4 -> 1, 5 -> 2, 6 -> 4, 7 -> 5, any other -> 3.
int TiffConfigFromWriterCode(int writerCode);

// The writer code that saving a modified image uses for its file's extension (the text after
// the name's last '.', compared without regard to case) at a drawing save, and the narrower
// rule of a document close (tif by the configuration, everything else 0).
int WriterCodeForSaveExtension(const wchar_t* fileName, int tiffCompression);
int WriterCodeForCloseExtension(const wchar_t* fileName, int tiffCompression);

// The host codec number whose files carry the extension of this name (the text after its last
// '.', case ignored): 0 JPEG, 1 PNG, 2 TIFF, 3 BMP. -1 for a name without extension, -2 for an
// extension that names no format the imaging library writes.
int CodecIndexForFileName(const wchar_t* fileName);
// The writer code that writes a file of this name in the format its extension names: the given
// code when it already writes that format, else the format's plain code. A name without an
// extension keeps the given code; -1 when the extension names no format the library writes.
int WriterCodeForFileName(const wchar_t* fileName, int writerCode);
// The usual extension of a host codec's files, without dot ("tif" for TIFF); null for others.
const wchar_t* ExtensionOfCodecIndex(int codecIndex);
