# Build steps of the plugin folder, run with `cmake -P` by the targets in the
# top CMakeLists.txt.
#
#   -DMODE=manifest  writes the folder's manifest.json for the executables it holds
#   -DMODE=package   lays the folder out afresh in a staging directory (its
#                    sources, LICENSE and NOTICES; the executables without
#                    debugging information when STRIP and
#                    WINDOWS_STRIP name strip tools; a macOS executable from
#                    MAC_EXECUTABLE comes stripped already) and zips it into the
#                    distributable .streamDeckPlugin file
#
# manifest.json in the source tree names the executables of macOS and Windows, each
# platform's under a name of its own. The folder's copy keeps the entries of the
# executables it holds, and no others: a build holds its own platform's executable and,
# when WINDOWS_EXECUTABLE_NAME or MAC_EXECUTABLE_NAME name one, those of cross builds
# beside it (the Linux host takes its entries from manifest.linux.json). A folder with
# the Linux executable alone names no platform of the Stream Deck application: it is a
# plugin for OpenDeck, which the application's validator does not accept.

cmake_policy(VERSION 3.25)

# Writes SOURCE's manifest, narrowed to the executables the folder holds, to TARGET.
# PLATFORM is the build's own: windows, mac or linux.
function(vsd_write_manifest source target executable_name platform windows_executable_name mac_executable_name)
	file(READ "${source}" manifest)
	if(platform STREQUAL "windows")
		set(windows_executable_name "${executable_name}")
	elseif(platform STREQUAL "mac")
		set(mac_executable_name "${executable_name}")
	endif()
	set(held_platforms)
	foreach(entry "windows;CodePathWin;${windows_executable_name}" "mac;CodePathMac;${mac_executable_name}")
		list(GET entry 0 os_platform)
		list(GET entry 1 key)
		list(GET entry 2 name)
		if(name)
			list(APPEND held_platforms ${os_platform})
			string(JSON manifest SET "${manifest}" ${key} "\"${name}\"")
		else()
			string(JSON manifest REMOVE "${manifest}" ${key})
		endif()
	endforeach()
	string(JSON manifest SET "${manifest}" CodePath "\"${executable_name}\"")
	string(JSON count LENGTH "${manifest}" OS)
	math(EXPR last "${count} - 1")
	foreach(index RANGE ${last} 0 -1)
		string(JSON os_platform GET "${manifest}" OS ${index} Platform)
		if(NOT os_platform IN_LIST held_platforms)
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
		# binutils' strip writes the time of its run into a PE header, unless SOURCE_DATE_EPOCH
		# gives one: 0, as the linker left it (--no-insert-timestamp).
		execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0 "${strip}" ${strip_option} "${folder}/${name}"
			RESULT_VARIABLE result)
		if(NOT result EQUAL 0)
			message(FATAL_ERROR "Could not strip ${folder}/${name}")
		endif()
	endif()
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
	return()
endif()

if(MODE STREQUAL "manifest")
	vsd_write_manifest("${MANIFEST_SOURCE}" "${MANIFEST_TARGET}" "${EXECUTABLE_NAME}" "${PLATFORM}"
		"${WINDOWS_EXECUTABLE_NAME}" "${MAC_EXECUTABLE_NAME}")
elseif(MODE STREQUAL "package")
	# A fresh copy of the sources and the executables, so that nothing left over
	# in the build's plugin folder reaches the package.
	set(folder "${STAGE_DIR}/${FOLDER_NAME}")
	file(REMOVE_RECURSE "${STAGE_DIR}")
	file(MAKE_DIRECTORY "${STAGE_DIR}")
	# The files' modes are set, not the clone's (its umask): the same source gives the same
	# package.
	file(COPY "${PLUGIN_SOURCE_DIR}/" "${LICENSE}" "${NOTICES}" DESTINATION "${folder}"
		FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
		DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
	vsd_copy_executable("${EXECUTABLE}" "${folder}" "${STRIP}")
	get_filename_component(executable_name "${EXECUTABLE}" NAME)
	set(windows_executable_name)
	if(WINDOWS_EXECUTABLE)
		vsd_copy_executable("${WINDOWS_EXECUTABLE}" "${folder}" "${WINDOWS_STRIP}")
		get_filename_component(windows_executable_name "${WINDOWS_EXECUTABLE}" NAME)
	endif()
	if(MAC_EXECUTABLE)
		file(COPY_FILE "${MAC_EXECUTABLE}" "${folder}/${MAC_EXECUTABLE_NAME}")
		file(CHMOD "${folder}/${MAC_EXECUTABLE_NAME}" FILE_PERMISSIONS
			OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
	endif()
	vsd_write_manifest("${PLUGIN_SOURCE_DIR}/manifest.json" "${folder}/manifest.json" "${executable_name}" "${PLATFORM}"
		"${windows_executable_name}" "${MAC_EXECUTABLE_NAME}")
	file(REMOVE "${PACKAGE}")
	# A zip archive whose one root entry is the plugin folder; the entries keep
	# their Unix modes, so the executable stays executable once unpacked. It is
	# reproducible: the files in the order of their names (not of the file system's
	# listing), each with the same time, SOURCE_DATE_EPOCH's (tools/package gives the
	# last commit's) or else the first of 2026, written as UTC (zip keeps local times),
	# and none of the extra fields (-X) that would carry the files' owners and their
	# access and change times.
	file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${STAGE_DIR}" "${folder}/*")
	list(SORT entries)
	list(JOIN entries "\n" entry_list)
	file(WRITE "${STAGE_DIR}/entries.txt" "${entry_list}\n")
	if(DEFINED ENV{SOURCE_DATE_EPOCH})
		set(epoch "$ENV{SOURCE_DATE_EPOCH}")
	else()
		set(epoch 1767225600)
	endif()
	find_program(ZIP zip REQUIRED)
	execute_process(COMMAND touch -d "@${epoch}" ${entries} WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result)
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "Could not set the times of ${folder}'s files")
	endif()
	execute_process(
		COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${ZIP}" -X -D -q "${PACKAGE}" -@
		INPUT_FILE "${STAGE_DIR}/entries.txt"
		WORKING_DIRECTORY "${STAGE_DIR}"
		RESULT_VARIABLE result)
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "Could not write ${PACKAGE}")
	endif()
else()
	message(FATAL_ERROR "PluginFolder.cmake: unknown MODE '${MODE}'")
endif()
