# Build steps of the plugin folder, run with `cmake -P` by the targets in the
# top CMakeLists.txt.
#
#   -DMODE=manifest  writes the folder's manifest.json for the platform built for
#   -DMODE=package   lays the folder out afresh in a staging directory (the
#                    executable without debugging information when STRIP names
#                    a strip tool) and zips it into the distributable
#                    .streamDeckPlugin file
#
# manifest.json in the source tree names the executables of macOS and Windows. A
# build holds the executable of one platform only, so the folder's copy keeps only
# the entries whose executable it holds: the Windows ones in a Windows build, the
# macOS ones otherwise (the Linux host takes its own from manifest.linux.json).

# Writes SOURCE's manifest, narrowed to one platform, to TARGET.
function(vsd_write_manifest source target executable_name for_windows)
	file(READ "${source}" manifest)
	if(for_windows)
		set(dropped_platform mac)
		set(dropped_key CodePathMac)
	else()
		set(dropped_platform windows)
		set(dropped_key CodePathWin)
	endif()
	string(JSON manifest REMOVE "${manifest}" ${dropped_key})
	string(JSON manifest SET "${manifest}" CodePath "\"${executable_name}\"")
	string(JSON count LENGTH "${manifest}" OS)
	math(EXPR last "${count} - 1")
	foreach(index RANGE ${last} 0 -1)
		string(JSON platform GET "${manifest}" OS ${index} Platform)
		if(platform STREQUAL dropped_platform)
			string(JSON manifest REMOVE "${manifest}" OS ${index})
		endif()
	endforeach()
	file(WRITE "${target}" "${manifest}\n")
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
	return()
endif()

if(MODE STREQUAL "manifest")
	vsd_write_manifest("${MANIFEST_SOURCE}" "${MANIFEST_TARGET}" "${EXECUTABLE_NAME}" "${FOR_WINDOWS}")
elseif(MODE STREQUAL "package")
	# A fresh copy of the sources and the executable, so that nothing left over
	# in the build's plugin folder reaches the package.
	set(folder "${STAGE_DIR}/${FOLDER_NAME}")
	file(REMOVE_RECURSE "${STAGE_DIR}")
	file(MAKE_DIRECTORY "${STAGE_DIR}")
	file(COPY "${PLUGIN_SOURCE_DIR}/" DESTINATION "${folder}")
	file(COPY "${EXECUTABLE}" DESTINATION "${folder}" FILE_PERMISSIONS
		OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
	get_filename_component(executable_name "${EXECUTABLE}" NAME)
	# Users get no use of the debugging information: leave it out of the package.
	if(STRIP)
		execute_process(COMMAND "${STRIP}" -S "${folder}/${executable_name}" RESULT_VARIABLE result)
		if(NOT result EQUAL 0)
			message(FATAL_ERROR "Could not strip ${folder}/${executable_name}")
		endif()
	endif()
	vsd_write_manifest("${PLUGIN_SOURCE_DIR}/manifest.json" "${folder}/manifest.json" "${executable_name}" "${FOR_WINDOWS}")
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
