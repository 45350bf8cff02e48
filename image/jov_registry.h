// The registry values through which the sibling programs and this module hand each other images:
// the image viewer leaves "Image1", "Image2" ... for the drawing to attach, and the PDF builder
// finds the author, the PDF to build and the images to put in it. Each object holds one key of
// the user's registry, closed when the object goes.
#pragma once

#include <string>

#include "platform/host/editor/registry.h"

class CJovRegistryKey {
 public:
  CJovRegistryKey(const CJovRegistryKey&) = delete;
  CJovRegistryKey& operator=(const CJovRegistryKey&) = delete;
  virtual ~CJovRegistryKey();

  // 1 when the key is open (opened now when it was not).
  int open();
  // 1 with the value's text; 0 when it cannot be read.
  int readValue(const wchar_t* name, std::wstring& text);
  // 1 when the value was deleted.
  int deleteValue(const wchar_t* name);
  void close();

 protected:
  CJovRegistryKey(const wchar_t* path, bool create) : path_(path), create_(create) {}
  HKEY key() const { return key_; }

 private:
  const wchar_t* path_;
  bool create_;
  HKEY key_ = nullptr;
};

class CJovRegistryFileViewer : public CJovRegistryKey {
 public:
  CJovRegistryFileViewer();
  // Reads "Image<n>" and deletes it whatever the read gave; the read's result.
  int takeImage(int n, std::wstring& text);
};

class CJovRegistryImageDoc : public CJovRegistryKey {
 public:
  CJovRegistryImageDoc();
  // Texts longer than 1039 characters are not written (0); 1 when written.
  int writeValue(const wchar_t* name, const std::wstring& text);
  int writeImage(int n, const std::wstring& text);
  int deleteImage(int n);
  // Writes "Author", then "PDF"; the result of the second.
  int writeAuthorAndPdf(const std::wstring& author, const std::wstring& path);
  void deleteAuthorAndPdf();
};
