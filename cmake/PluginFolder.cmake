# Build steps of the plugin folder, run with `cmake -P` by the targets in the
# top CMakeLists.txt.
#
#   -DMODE=manifest  writes the folder's manifest.json for the platform built for
#   -DMODE=package   lays the folder out afresh in a staging directory (the
#                    executables without debugging information when STRIP and
#                    WINDOWS_STRIP name strip tools) and zips it into the
#                    distributable .streamDeckPlugin file
#
# manifest.json in the source tree names the executables of macOS and Windows. The
# folder's copy keeps the entries of the executables it holds: a build holds its own
# platform's executable and, when WINDOWS_EXECUTABLE names one, the Windows executable
# of a cross build beside it (the Linux host takes its entries from manifest.linux.json).
# A Linux folder without a Windows executable keeps the macOS entries, whose executable
# name the Linux one shares, so that the manifest names a platform at all.

# Writes SOURCE's manifest, narrowed to the executables the folder holds, to TARGET.
# PLATFORM is the build's own: windows, mac or linux.
function(vsd_write_manifest source target executable_name platform windows_executable_name)
	file(READ "${source}" manifest)
	set(dropped_platforms)
	if(NOT platform STREQUAL "windows" AND NOT windows_executable_name)
		list(APPEND dropped_platforms windows)
		string(JSON manifest REMOVE "${manifest}" CodePathWin)
	endif()
	if(platform STREQUAL "windows" OR (platform STREQUAL "linux" AND windows_executable_name))
		list(APPEND dropped_platforms mac)
		string(JSON manifest REMOVE "${manifest}" CodePathMac)
	endif()
	string(JSON manifest SET "${manifest}" CodePath "\"${executable_name}\"")
	if(windows_executable_name)
		string(JSON manifest SET "${manifest}" CodePathWin "\"${windows_executable_name}\"")
	endif()
	string(JSON count LENGTH "${manifest}" OS)
	math(EXPR last "${count} - 1")
	foreach(index RANGE ${last} 0 -1)
		string(JSON os_platform GET "${manifest}" OS ${index} Platform)
		list(FIND dropped_platforms "${os_platform}" dropped)
		if(dropped GREATER -1)
			string(JSON manifest REMOVE "${manifest}" OS ${index})
		endif()
	endforeach()
	file(WRITE "${target}" "${manifest}\n")
endfunction()

# Copies EXECUTABLE into FOLDER, without its debugging information when STRIP names a
# strip tool: users get no use of it. A Linux executable keeps its symbol table, which
# names the functions of a crash's backtrace; a Windows one has no use for its own and
# loses it too (-s: about 2 MB against 4.8 with -S).
function(vsd_copy_executable executable folder strip)
	file(COPY "${executable}" DESTINATION "${folder}" FILE_PERMISSIONS
		OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
	get_filename_component(name "${executable}" NAME)
	if(strip)
		if(name MATCHES "\\.exe$")
			set(strip_option -s)
		else()
			set(strip_option -S)
		endif()
		execute_process(COMMAND "${strip}" ${strip_option} "${folder}/${name}" RESULT_VARIABLE result)
		if(NOT result EQUAL 0)
			message(FATAL_ERROR "Could not strip ${folder}/${name}")
		endif()
	endif()
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
	return()
endif()

if(MODE STREQUAL "manifest")
	vsd_write_manifest("${MANIFEST_SOURCE}" "${MANIFEST_TARGET}" "${EXECUTABLE_NAME}" "${PLATFORM}" "${WINDOWS_EXECUTABLE_NAME}")
elseif(MODE STREQUAL "package")
	# A fresh copy of the sources and the executables, so that nothing left over
	# in the build's plugin folder reaches the package.
	set(folder "${STAGE_DIR}/${FOLDER_NAME}")
	file(REMOVE_RECURSE "${STAGE_DIR}")
	file(MAKE_DIRECTORY "${STAGE_DIR}")
	file(COPY "${PLUGIN_SOURCE_DIR}/" DESTINATION "${folder}")
	vsd_copy_executable("${EXECUTABLE}" "${folder}" "${STRIP}")
	get_filename_component(executable_name "${EXECUTABLE}" NAME)
	set(windows_executable_name)
	if(WINDOWS_EXECUTABLE)
		vsd_copy_executable("${WINDOWS_EXECUTABLE}" "${folder}" "${WINDOWS_STRIP}")
		get_filename_component(windows_executable_name "${WINDOWS_EXECUTABLE}" NAME)
	endif()
	vsd_write_manifest("${PLUGIN_SOURCE_DIR}/manifest.json" "${folder}/manifest.json" "${executable_name}" "${PLATFORM}"
		"${windows_executable_name}")
	file(REMOVE "${PACKAGE}")
	# A zip archive whose one root entry is the plugin folder; the entries keep
	# their Unix modes, so the executable stays executable once unpacked.
	execute_process(
		COMMAND "${CMAKE_COMMAND}" -E tar cf "${PACKAGE}" --format=zip "${FOLDER_NAME}"
		WORKING_DIRECTORY "${STAGE_DIR}"
		RESULT_VARIABLE result)
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "Could not write ${PACKAGE}")
	endif()
else()
	message(FATAL_ERROR "PluginFolder.cmake: unknown MODE '${MODE}'")
endif()
