# One warnings list, applied to the project's own targets only (never to
# third-party headers, which come in as system includes).
add_library(larkhold_warnings INTERFACE)
target_compile_options(larkhold_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  -Wno-missing-field-initializers)
if(LARKHOLD_WERROR)
  target_compile_options(larkhold_warnings INTERFACE -Werror)
  # Under the sanitizers GCC's flow analysis misfires on library code inlined
  # into ours (std::regex's std::function members): a warning, not an error.
  if(LARKHOLD_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(larkhold_warnings INTERFACE -Wno-error=maybe-uninitialized)
  endif()
endif()
