# The reverse-DNS application id of the menu entry, the icon and the AppStream
# data: the site host's domain reversed, then the program's name, e.g.
# www.qinvara.example -> example.qinvara.Qinvara. Labels are made valid id
# parts (a hyphen becomes "_", a leading digit gets a "_" before it).
function(qinvara_application_id site_host out)
  string(REGEX REPLACE "^www\\." "" domain "${site_host}")
  string(REPLACE "." ";" labels "${domain}")
  list(REVERSE labels)
  set(parts)
  foreach(label IN LISTS labels)
    string(REGEX REPLACE "[^A-Za-z0-9_]" "_" label "${label}")
    if(label MATCHES "^[0-9]")
      set(label "_${label}")
    endif()
    list(APPEND parts "${label}")
  endforeach()
  list(APPEND parts Qinvara)
  list(JOIN parts "." id)
  set(${out} "${id}" PARENT_SCOPE)
endfunction()

qinvara_application_id("${QINVARA_SITE_HOST}" qinvara_default_app_id)
set(QINVARA_APP_ID "${qinvara_default_app_id}" CACHE STRING
    "Reverse-DNS application id of the menu entry, icon and AppStream data (default: from QINVARA_SITE_HOST)")
if(NOT QINVARA_APP_ID MATCHES "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$")
  message(FATAL_ERROR "QINVARA_APP_ID \"${QINVARA_APP_ID}\" is not a reverse-DNS id like org.example.Qinvara")
endif()
# The domain of the site host, for addresses such as the packager's.
string(REGEX REPLACE "^www\\." "" QINVARA_SITE_DOMAIN "${QINVARA_SITE_HOST}")
