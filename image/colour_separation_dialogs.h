// The two dialogs of a colour separation: how many bitonal images, on which drawing layers and in
// which file format; then which colours go into which image, with previews of single colours and
// whole images drawn by the raster engine from the colours' layers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/colour_separation.h"
#include "platform/companions/dialog_window.h"

class CClrSepAssignLayers : public DialogWindow {
 public:
  CClrSepAssignLayers(void* parent, std::int32_t colourCount, const std::wstring& imageName);

  std::int32_t imageCount() const { return imageCount_; }
  // 1 the current layer, 2 each image's name as its layer, 3 a chosen existing layer.
  std::int32_t layerMode() const { return layerMode_; }
  std::int32_t outputFormat() const { return outputFormat_; }

 protected:
  bool OnInitDialog() override;
  void OnCommand(int id, DialogNotification code) override;
  void OnHelp() override;

 private:
  void CountChanged();
  void Next();

  std::int32_t colourCount_;
  std::int32_t imageCount_;
  std::wstring imageName_;
  std::int32_t layerMode_ = 1;
  std::int32_t outputFormat_ = 0;
};

// What the colour dialog needs of the colour image's names: the file name without folder for
// the title, and the folder, base name and extension of the separated files.
struct ClrSepImageNames {
  std::wstring fileName;
  std::wstring folder;
  std::wstring baseName;
  std::wstring extension;
};

class CClrSepColorDlg : public DialogWindow {
 public:
  // Palettes of more colours are not shown.
  static constexpr int kCells = 256;
  static constexpr int kColumns = 4;

  CClrSepColorDlg(void* parent, CColorSepData* model, const ClrSepImageNames* names);
  ~CClrSepColorDlg() override;

 protected:
  bool OnInitDialog() override;
  void OnPaint() override;
  void OnCommand(int id, DialogNotification code) override;
  bool OnMouse(MouseAction action, int x, int y) override;
  void OnHelp() override;

 private:
  void LayOutCells();
  DialogRect FittedPreviewArea(int frame);
  std::uint32_t PaletteColour(int colour) const;
  void PaintCells();
  void PaintImagePreview();
  void PaintColourPreview();
  void ShowProperties(bool shown);
  void ClearColourPreview();
  void UpdateColourCount();
  void RefreshForCurrentImage();
  void ColoursMoved();
  int HitTest(int x, int y, bool& fromAvailable) const;
  bool ApplySelection(int pressX, int pressY, int releaseX, int releaseY);
  void NewImage();
  void RenameImage();
  void ConfirmOverwrite();
  std::wstring OutputPath(const std::wstring& imageName) const;

  CDrawRasterImage colourPreview_;
  CDrawRasterImage imagePreview_;
  CColorSepData* model_;
  const ClrSepImageNames* names_;
  std::array<CTile, kCells> cells_{};
  DialogRect available_, assigned_, swatch_;
  std::int32_t previewColour_ = -1;
  std::int32_t previewShown_ = 0;
  std::int32_t currentImage_ = 0;
  int pressX_ = 0, pressY_ = 0;
};
