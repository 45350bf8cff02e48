// What an automatic deskew made of its page, handed back to whoever asked for it.
#pragma once

struct DeskewVerdict {
  // The angle the page was turned by (radians; 0 when it was left as it was).
  double angle = 0.0;
  // The page was left as it was because its measures disagreed on the skew: its text rows and
  // its lines, or the rows of two halves of the page (the pages of a spread turned apart).
  bool measuresDisagreed = false;
  // That disagreement was between the halves of the page.
  bool halvesDisagreed = false;
  // The page was left as it was because it is too small to analyse: its objects are looked
  // for on reductions of the page, which a page of a few pixels has none of.
  bool tooSmall = false;
};
