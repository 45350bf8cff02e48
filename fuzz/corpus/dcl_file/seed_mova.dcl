// Parameter dialogs of the raster plug-in. The commands rely on the tile keys, the kinds of the
// tiles and the codes the buttons end a dialog with; the layout is free.

cinfo : dialog {
  label = "Contour elevation";
  : edit_box { key = "b_elev"; label = "Base elevation:"; edit_width = 12; }
  : edit_box { key = "c_int"; label = "Contour interval:"; edit_width = 12; }
  ok_cancel;
}

// The three conversion dialogs share their tiles; what each shows is set by the command.
rasterconvert : dialog {
  label = "Raster to vector conversion";
  : boxed_radio_row { label = "Mode";
    : radio_button { key = "cad"; label = "CAD"; }
    : radio_button { key = "contour"; label = "Contour"; }
  }
  : boxed_column { key = "rectify_box"; label = "Rectify";
    : radio_row {
      : radio_button { key = "ortho"; label = "Orthogonal"; }
      : radio_button { key = "none"; label = "None"; }
      : radio_button { key = "ref"; label = "Reference directions..."; }
    }
    : text { key = "reference"; label = "Reference directions"; }
  }
  : boxed_column { key = "advanced"; label = "Advanced";
    : toggle { key = "line_widths"; label = "Line widths"; }
    : toggle { key = "by_width"; label = "Colour by width"; }
    : button { key = "size_table"; label = "Pen sizes..."; }
    : toggle { key = "arrowheads"; label = "Arrowheads"; }
    : toggle { key = "linestyle"; label = "Line styles"; }
    : toggle { key = "linear"; label = "Linear"; }
    : row {
      : edit_box { key = "gapjump"; label = "Gap jump:"; edit_width = 10; }
      : button { key = "gappick"; label = "Pick <"; }
    }
  }
  : boxed_column { key = "contour_settings"; label = "Contour";
    : edit_box { key = "elevation"; label = "Elevation:"; edit_width = 12; }
  }
  : boxed_radio_row { key = "polyline_spline_smooth"; label = "Output";
    : radio_button { key = "polyline"; label = "Polyline"; }
    : radio_button { key = "spline"; label = "Spline"; }
  }
  : boxed_column { key = "smoothSettings"; label = "Smoothing";
    : edit_box { key = "smooth_indx"; label = "Smoothness (1-9):"; edit_width = 3; }
    : slider { key = "sliderNumElements"; min_value = 1; max_value = 9; }
  }
  : boxed_radio_column { label = "Line width";
    : radio_button { key = "fixed"; label = "Fixed"; }
    : radio_button { key = "table"; label = "Pen table"; }
    : radio_button { key = "average"; label = "Average"; }
  }
  : row {
    : column { key = "user_option";
      : edit_box { key = "fwidth"; label = "Width:"; edit_width = 10; }
    }
    : button { key = "box"; label = "Box <"; }
    : button { key = "pick"; label = "Pick <"; }
  }
  : toggle { key = "save_raster"; label = "Keep the raster"; }
  ok_cancel;
}

rastersmooth : dialog {
  label = "Smoothed raster to vector conversion";
  : boxed_radio_row { label = "Mode";
    : radio_button { key = "cad"; label = "CAD"; }
    : radio_button { key = "contour"; label = "Contour"; }
  }
  : boxed_column { key = "rectify_box"; label = "Rectify";
    : radio_row {
      : radio_button { key = "ortho"; label = "Orthogonal"; }
      : radio_button { key = "none"; label = "None"; }
      : radio_button { key = "ref"; label = "Reference directions..."; }
    }
    : text { key = "reference"; label = "Reference directions"; }
  }
  : boxed_column { key = "advanced"; label = "Advanced";
    : toggle { key = "line_widths"; label = "Line widths"; }
    : button { key = "size_table"; label = "Pen sizes..."; }
  }
  : boxed_column { key = "contour_settings"; label = "Contour";
    : edit_box { key = "elevation"; label = "Elevation:"; edit_width = 12; }
  }
  : boxed_column { key = "smoothSettings"; label = "Smoothing";
    : edit_box { key = "smooth_indx"; label = "Smoothness (1-9):"; edit_width = 3; }
    : slider { key = "sliderNumElements"; min_value = 1; max_value = 9; }
  }
  : boxed_radio_column { label = "Line width";
    : radio_button { key = "fixed"; label = "Fixed"; }
    : radio_button { key = "table"; label = "Pen table"; }
    : radio_button { key = "average"; label = "Average"; }
  }
  : row {
    : column { key = "user_option";
      : edit_box { key = "fwidth"; label = "Width:"; edit_width = 10; }
    }
    : button { key = "box"; label = "Box <"; }
    : button { key = "pick"; label = "Pick <"; }
  }
  : toggle { key = "save_raster"; label = "Keep the raster"; }
  ok_cancel;
}

edgeconvert : dialog {
  label = "Edge conversion";
  : boxed_radio_row { label = "Mode";
    : radio_button { key = "cad"; label = "CAD"; }
    : radio_button { key = "contour"; label = "Contour"; }
  }
  : boxed_column { key = "rectify_box"; label = "Rectify";
    : radio_row {
      : radio_button { key = "ortho"; label = "Orthogonal"; }
      : radio_button { key = "none"; label = "None"; }
      : radio_button { key = "ref"; label = "Reference directions..."; }
    }
    : text { key = "reference"; label = "Reference directions"; }
  }
  : boxed_column { key = "advanced"; label = "Advanced";
    : toggle { key = "line_widths"; label = "Line widths"; }
  }
  : boxed_column { key = "contour_settings"; label = "Contour";
    : edit_box { key = "elevation"; label = "Elevation:"; edit_width = 12; }
  }
  : boxed_radio_row { key = "polyline_spline_smooth"; label = "Output";
    : radio_button { key = "polyline"; label = "Polyline"; }
    : radio_button { key = "spline"; label = "Spline"; }
  }
  : boxed_column { key = "smoothSettings"; label = "Smoothing";
    : edit_box { key = "smooth_indx"; label = "Smoothness (1-9):"; edit_width = 3; }
    : slider { key = "sliderNumElements"; min_value = 1; max_value = 9; }
  }
  : toggle { key = "save_raster"; label = "Keep the raster"; }
  ok_cancel;
}

pensize_table : dialog {
  label = "Pen sizes";
  : edit_box { key = "default_width"; label = "Default width:"; edit_width = 10; }
  : text { key = "width_guide"; width = 30; }
  : list_box { key = "width_select"; height = 16; width = 36; }
  : row {
    : edit_box { key = "p_width"; label = "Width:"; edit_width = 10; }
    : edit_box { key = "color_number"; label = "Pen:"; edit_width = 4; }
    : image { key = "show_image_color"; width = 4; height = 1; }
  }
  ok_cancel;
}

rasterize : dialog {
  label = "Rasterize";
  : boxed_radio_column { label = "Line width";
    : radio_button { key = "table"; label = "Pen table"; }
    : radio_button { key = "fixed"; label = "Fixed"; }
  }
  : button { key = "size_table"; label = "Pen sizes..."; }
  : row {
    : column { key = "user_option";
      : edit_box { key = "fwidth"; label = "Width:"; edit_width = 10; }
    }
    : button { key = "box"; label = "Box <"; }
    : button { key = "pick"; label = "Pick <"; }
  }
  : toggle { key = "dtext_shx_checkbox"; label = "Text as SHX"; }
  : toggle { key = "ttf_linewidth_checkbox"; label = "TrueType line width"; }
  : toggle { key = "save_vector"; label = "Keep the vectors"; }
  ok_cancel;
}

// The two colour pickers differ only in their title.
Rcolordialog : dialog {
  label = "Raster colour";
  : image_button { key = "hiside"; width = 48; height = 5; }
  : image_button { key = "loside"; width = 48; height = 5; }
  : row {
    : image_button { key = "001"; color = 1; width = 2; height = 1; }
    : image_button { key = "002"; color = 2; width = 2; height = 1; }
    : image_button { key = "003"; color = 3; width = 2; height = 1; }
    : image_button { key = "004"; color = 4; width = 2; height = 1; }
    : image_button { key = "005"; color = 5; width = 2; height = 1; }
    : image_button { key = "006"; color = 6; width = 2; height = 1; }
    : image_button { key = "007"; color = 7; width = 2; height = 1; }
    : image_button { key = "008"; color = 8; width = 2; height = 1; }
    : image_button { key = "009"; color = 9; width = 2; height = 1; }
  }
  : row {
    : image_button { key = "250"; color = 250; width = 2; height = 1; }
    : image_button { key = "251"; color = 251; width = 2; height = 1; }
    : image_button { key = "252"; color = 252; width = 2; height = 1; }
    : image_button { key = "253"; color = 253; width = 2; height = 1; }
    : image_button { key = "254"; color = 254; width = 2; height = 1; }
    : image_button { key = "255"; color = 255; width = 2; height = 1; }
  }
  : row {
    : edit_box { key = "color_edit"; label = "Colour:"; edit_width = 10; }
    : image { key = "color_image"; width = 4; height = 1; }
  }
  : text { key = "invalid"; width = 30; }
  ok_cancel;
}

Hcolordialog : dialog {
  label = "Highlight colour";
  : image_button { key = "hiside"; width = 48; height = 5; }
  : image_button { key = "loside"; width = 48; height = 5; }
  : row {
    : image_button { key = "001"; color = 1; width = 2; height = 1; }
    : image_button { key = "002"; color = 2; width = 2; height = 1; }
    : image_button { key = "003"; color = 3; width = 2; height = 1; }
    : image_button { key = "004"; color = 4; width = 2; height = 1; }
    : image_button { key = "005"; color = 5; width = 2; height = 1; }
    : image_button { key = "006"; color = 6; width = 2; height = 1; }
    : image_button { key = "007"; color = 7; width = 2; height = 1; }
    : image_button { key = "008"; color = 8; width = 2; height = 1; }
    : image_button { key = "009"; color = 9; width = 2; height = 1; }
  }
  : row {
    : image_button { key = "250"; color = 250; width = 2; height = 1; }
    : image_button { key = "251"; color = 251; width = 2; height = 1; }
    : image_button { key = "252"; color = 252; width = 2; height = 1; }
    : image_button { key = "253"; color = 253; width = 2; height = 1; }
    : image_button { key = "254"; color = 254; width = 2; height = 1; }
    : image_button { key = "255"; color = 255; width = 2; height = 1; }
  }
  : row {
    : edit_box { key = "color_edit"; label = "Colour:"; edit_width = 10; }
    : image { key = "color_image"; width = 4; height = 1; }
  }
  : text { key = "invalid"; width = 30; }
  ok_cancel;
}

// The text recognition's training dialog and its two list editors.
textTrain : dialog {
  label = "Text training";
  : row {
    : column {
      : toggle { key = "toggleCharacters"; label = "Characters"; }
      : list_box { key = "listSearchChars"; height = 8; width = 12; }
      : button { key = "buttonEditCharList"; label = "Edit..."; }
    }
    : column {
      : toggle { key = "toggleOrient"; label = "Orientations"; }
      : list_box { key = "listSearchOrient"; height = 8; width = 12; }
      : button { key = "buttonEditOrientList"; label = "Edit..."; }
    }
  }
  ok_cancel;
}

TextTrainChars : dialog {
  label = "Characters to train";
  : edit_box { key = "editSearchChar"; label = "Character:"; edit_width = 10; }
  : list_box { key = "listChars"; height = 15; width = 12; }
  : row {
    : button { key = "buttonAddChar"; label = "Add"; }
    : button { key = "buttonDeleteChar"; label = "Delete"; }
    : button { key = "buttonDeleteAllChar"; label = "Delete all"; }
  }
  ok_cancel;
}

TextTrainOrient : dialog {
  label = "Orientations to train";
  : edit_box { key = "editSearchOrient"; label = "Orientation:"; edit_width = 10; }
  : list_box { key = "listOrient"; height = 10; width = 12; }
  : row {
    : button { key = "buttonAddOrient"; label = "Add"; }
    : button { key = "buttonDeleteOrient"; label = "Delete"; }
    : button { key = "buttonDeleteAllOrient"; label = "Delete all"; }
  }
  ok_cancel;
}
