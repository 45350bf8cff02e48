// Row cleaning: text rows claim every object near a line of text, specks too. Rows whose
// surroundings are speckled give back the members that are lighter than the punctuation dots of
// their region and small against the row's body height.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"
#include "raster/cleantool/text_row.h"

// The script and orientation decisions of the page being cleaned: isEnglish is -1 while
// undecided, then 1 for text with few kanji-like rows, else 0; isUpsidedown is 1 for text taken
// as upside down. Every cleaner decides them afresh.
extern std::int32_t isEnglish;
extern std::int32_t isUpsidedown;

// Deletes the light small members of the rows of speckled surroundings, region by region: they
// get class 2 and leave their row's member list.
void clean_rows(PageContext* context);
// Deletes the small marks beyond the two ends of the rows of speckled surroundings unless they
// look like punctuation or text.
void clean_rowends(PageContext* context);
// Deletes the small light marks of short speckled rows unless a character or a mark of its kind
// stands over or beside them.
void scrub_rows(PageContext* context);
// Decides isEnglish and isUpsidedown from the rows when isEnglish is -1.
void set_isEnglish(PageContext* context);
// Tiny unclassified objects per 100000 square pixels around the row, cached in the row; the
// count and the surroundings' area are written when computed. 0 without an object list.
std::int32_t RowSpeckDensity(PageContext* context, TextRow* row, std::int32_t* count,
                             std::int64_t* area);
