# Helpers that keep the build's layering: a folder's model files (plain
# names) build without Qt, its faces (names ending in one of the suffixes
# below) build with Qt and link the model.
set(VELAMOR_FACE_SUFFIX "_(app|window|view|dlg|widget|qt)\\.cpp$")

# Sources of a folder, picked up by pattern so that new files need no list edits.
function(velamor_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# velamor_split_sources(<dir> <model_out> <face_out> [EXCLUDE file...])
function(velamor_split_sources dir model_out face_out)
  cmake_parse_arguments(S "" "" "EXCLUDE" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  set(_model)
  set(_face)
  foreach(_f ${_all})
    get_filename_component(_name ${_f} NAME)
    if(_name IN_LIST S_EXCLUDE)
      continue()
    endif()
    if(_name MATCHES "${VELAMOR_FACE_SUFFIX}")
      list(APPEND _face ${_f})
    else()
      list(APPEND _model ${_f})
    endif()
  endforeach()
  set(${model_out} ${_model} PARENT_SCOPE)
  set(${face_out} ${_face} PARENT_SCOPE)
endfunction()

# A model library: no Qt anywhere in what it links, so a Qt include in a
# model file fails to compile. An empty folder gives an interface target.
function(velamor_model_library name sources)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# A face library: Qt Widgets and PrintSupport, with moc.
function(velamor_face_library name sources)
  set(_qt Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN} ${_qt})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN} ${_qt})
  endif()
endfunction()

# velamor_app_folder(<dir> MODEL deps... FACE deps...): <dir>_model and <dir>.
function(velamor_app_folder dir)
  cmake_parse_arguments(F "" "" "MODEL;FACE" ${ARGN})
  velamor_split_sources(${dir} _model _face)
  velamor_model_library(${dir}_model "${_model}" ${F_MODEL})
  velamor_face_library(${dir} "${_face}" ${dir}_model ${F_FACE})
endfunction()
