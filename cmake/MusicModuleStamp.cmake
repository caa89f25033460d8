# The music module's stamp: a hash of the headers that the module's entry and
# the types it hands over are declared in. The program and the module of one
# build carry the same stamp; a module from a build whose interface differed
# carries another, and the program refuses it (app/startup/MusicModuleLoader).
# Each header is watched: editing one runs cmake again, and with it the stamp.
set(tw_music_interface
    ${CMAKE_SOURCE_DIR}/platform/music/MusicModule.h
    ${CMAKE_SOURCE_DIR}/engine/MusicPlatform.h
    ${CMAKE_SOURCE_DIR}/common/Lyric.h
    ${CMAKE_SOURCE_DIR}/common/MusicTime.h
    ${CMAKE_SOURCE_DIR}/common/Error.h)
set(tw_music_interface_text "")
foreach(header ${tw_music_interface})
  file(READ ${header} text)
  string(APPEND tw_music_interface_text "${text}")
endforeach()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tw_music_interface})
# The compiler makes the layout too: its name and version are part of the text.
string(SHA256 tw_music_interface_hash "${CMAKE_CXX_COMPILER_ID}${CMAKE_CXX_COMPILER_VERSION}${tw_music_interface_text}")
string(SUBSTRING ${tw_music_interface_hash} 0 16 TW_MUSIC_MODULE_STAMP)
configure_file(${CMAKE_SOURCE_DIR}/platform/music/MusicModuleStamp.h.in
               ${CMAKE_BINARY_DIR}/generated/MusicModuleStamp.h @ONLY)
