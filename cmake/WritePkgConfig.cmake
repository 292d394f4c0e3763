# Run by the install: writes VOR_PC_FILE, the pkg-config file for the prefix being installed into,
# from the form the build generated in VOR_PC_FORMS (plain/ for /usr and /usr/local, relocatable/
# for any other prefix; see CMakeLists.txt).
string(REGEX REPLACE "(.)/+$" "\\1" VOR_PC_SYSTEM_PREFIX "${CMAKE_INSTALL_PREFIX}")
get_filename_component(name "${VOR_PC_FILE}" NAME)
if(VOR_PC_SYSTEM_PREFIX MATCHES "^/usr(/local)?$")
    configure_file("${VOR_PC_FORMS}/plain/${name}" "${VOR_PC_FILE}" @ONLY)
else()
    configure_file("${VOR_PC_FORMS}/relocatable/${name}" "${VOR_PC_FILE}" COPYONLY)
endif()
