# The DejaVu Sans font files the skin labels and the key-top fonts are drawn from. They
# are read as files (never found by font matching), so every build draws the same.
if(NOT RZ_DEJAVU_SANS OR NOT RZ_DEJAVU_SANS_BOLD)
  find_file(RZ_DEJAVU_SANS DejaVuSans.ttf
            PATHS /usr/share/fonts /usr/local/share/fonts PATH_SUFFIXES truetype/dejavu dejavu)
  find_file(RZ_DEJAVU_SANS_BOLD DejaVuSans-Bold.ttf
            PATHS /usr/share/fonts /usr/local/share/fonts PATH_SUFFIXES truetype/dejavu dejavu)
  if(NOT RZ_DEJAVU_SANS OR NOT RZ_DEJAVU_SANS_BOLD)
    message(FATAL_ERROR "DejaVu Sans (DejaVuSans.ttf, DejaVuSans-Bold.ttf) not found: install the Debian "
                        "package fonts-dejavu-core (scripts/setup does).")
  endif()
endif()
find_file(RZ_DEJAVU_COPYRIGHT copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH)
