add_library(larkhold_sanitizers INTERFACE)
if(LARKHOLD_SANITIZE)
  target_compile_options(larkhold_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(larkhold_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
# Coverage for the fuzz targets (tests/fuzz) in every part of the core they reach.
if(LARKHOLD_FUZZ)
  target_compile_options(larkhold_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
