/*
 * Keeps a dialog's list in memory and maps the colour library's ordinals to their dialog
 * functions. Rows are addressed by position, and an access outside the list fails or gives an
 * empty value instead of touching the rows.
 */
#include "platform/companions/companion_dialogs.h"

#include "platform/companions/array_dialog.h"
#include "platform/companions/colour_dialogs.h"
#include "platform/companions/image_list_dialog.h"

int CompanionListView::insertItem(int index, const std::wstring& text) {
  if (index < 0) return -1;
  // With two rows, index 7 becomes 2. Inserting before existing rows shifts them, so positions
  // kept by a caller go stale.
  if (index > itemCount()) index = itemCount();
  Row row;
  row.texts[0] = text;
  rows_.insert(rows_.begin() + index, std::move(row));
  return index;
}

bool CompanionListView::setItemText(int row, int column, const std::wstring& text) {
  if (row < 0 || row >= itemCount() || column < 0 || column >= kColumns) return false;
  rows_[row].texts[column] = text;
  return true;
}

bool CompanionListView::setItemData(int row, std::intptr_t data) {
  if (row < 0 || row >= itemCount()) return false;
  rows_[row].data = data;
  return true;
}

std::wstring CompanionListView::itemText(int row, int column) const {
  if (row < 0 || row >= itemCount() || column < 0 || column >= kColumns) return {};
  return rows_[row].texts[column];
}

std::intptr_t CompanionListView::itemData(int row) const {
  // A missing row gives 0, the same as a row whose data was not set.
  return row < 0 || row >= itemCount() ? 0 : rows_[row].data;
}

JovColorEntry JovColor28Ordinal(int ordinal) {
  switch (ordinal) {
    case 2: return JovColorChooseImage;
    case 3: return JovColorReductionSettings;
    case 4: return JovColorChooseOperation;
    case 7: return JovColorArrayDialog;
    case 8: return JovColorNewImageSettings;
    // Callers must test for null before calling the entry.
    default: return nullptr;
  }
}
