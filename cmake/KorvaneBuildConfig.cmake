# Checks of the build-time configuration that can be made when configuring.

# The application sends its session tokens to API_BASE_URL: a value is an HTTPS address.
# An empty one is let through: such a build starts on the screen that lists what its
# configuration lacks, and is never deployed.
function(korvane_check_api_base_url value)
  if(NOT value STREQUAL "" AND NOT value MATCHES "^[Hh][Tt][Tt][Pp][Ss]://[^/]")
    message(FATAL_ERROR "API_BASE_URL must be an HTTPS address (https://...) or empty, not \"${value}\": "
      "the session tokens would travel in clear text.")
  endif()
endfunction()
