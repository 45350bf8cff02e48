// The trainer of the recognition fixtures: glyphs rendered with FreeType, one ICR pattern each,
// saved as an ICR font file through the font sets' own open, train and save.
#pragma once

#include <string>
#include <vector>

// Each character of the alphabet rendered alone at each pixel size, upright and, with
// allQuarterTurns, also turned clockwise by one, two and three quarter turns (trained at 270,
// 180 and 90 degrees). A glyph of several components (i, j) gives its id to the component with
// the largest box side; the others are trained without text. Every pattern records the height of
// the font's capitals at its pixel size as its text size. False when a step fails.
bool TrainIcrFontFile(const std::string& fontPath, const std::vector<int>& pixelSizes,
                      const std::string& alphabet, bool allQuarterTurns, const std::string& path);
