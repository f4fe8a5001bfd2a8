# The hardening Debian's dpkg-buildflags gives packages (hardening=+all), for
# the optimised build types: position-independent executable, stack
# protector, _FORTIFY_SOURCE, format-string checks, and a read-only
# relocation table resolved at start (full RELRO with BIND_NOW); also stack
# clash protection and control-flow protection where the compiler has them
# (newer dpkg-buildflags give both, and hardening-check looks for them).
option(QINVARA_HARDENING "Build optimised build types with Debian's hardening flags" ON)
option(QINVARA_BIND_NOW "Resolve every symbol at start, so that the whole relocation table is read-only (-z now)" ON)

if(QINVARA_HARDENING)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimised}:-fstack-protector-strong>"
                      "$<${optimised}:-Wformat>"
                      "$<${optimised}:-Werror=format-security>")
  include(CheckCXXCompilerFlag)
  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QINVARA_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options("$<${optimised}:${flag}>")
    endif()
  endforeach()
  # A packager's CPPFLAGS may define it already (with another level).
  if(NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions("$<${optimised}:_FORTIFY_SOURCE=2>")
  endif()
  add_link_options("$<${optimised}:LINKER:-z,relro>")
  if(QINVARA_BIND_NOW)
    add_link_options("$<${optimised}:LINKER:-z,now>")
  endif()
endif()
