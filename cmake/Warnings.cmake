# One warnings list, applied to the project's own targets only (never to
# third-party headers, which come in as system includes).
add_library(larkhold_warnings INTERFACE)
target_compile_options(larkhold_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  -Wno-missing-field-initializers)
if(LARKHOLD_WERROR)
  target_compile_options(larkhold_warnings INTERFACE -Werror)
endif()
