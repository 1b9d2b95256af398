# The three layers (host, player, plugin) are one static library each. A layer's
# headers are reached as "<layer>/<Header>.h" through an include folder that holds
# that layer alone, so a layer sees only the layers it links: the host link cannot
# include the player or the plugin, the player cannot include the plugin.

# Makes <binary>/layers/NAME/NAME point at the source folder NAME and adds that
# include folder to TARGET.
function(vsd_layer_includes target name)
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  if(NOT EXISTS ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

