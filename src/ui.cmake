# The window and its platform glue (Qt), and the program.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
qt_standard_project_setup()

add_library(veltrano_ui STATIC
  U_io.h U_io.cpp U_io.ui
  platform/application.h platform/application.cpp
  platform/checkedcast.h
  platform/edit.h platform/edit.cpp
  platform/eventguard.h platform/eventguard.cpp
  platform/formscaling.h platform/formscaling.cpp
  platform/regional.h platform/regional.cpp
  platform/windowplacement.h platform/windowplacement.cpp
)
target_include_directories(veltrano_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(veltrano_ui PUBLIC veltrano_core Qt6::Widgets)
set_target_properties(veltrano_ui PROPERTIES AUTOMOC ON AUTOUIC ON)

qt_add_executable(Veltrano main.cpp)
# The icon in sizes rendered from data/veltrano.svg, as PNG for the desktop
# and as raw RGBA pixels for the window, e.g.
#   convert -background none -density 192 veltrano.svg -resize 64x64 -depth 8 veltrano-64.png
#   convert veltrano-64.png -depth 8 rgba:veltrano-64.rgba
qt_add_resources(Veltrano icon PREFIX / BASE ${PROJECT_SOURCE_DIR}/data
                 FILES ${PROJECT_SOURCE_DIR}/data/veltrano-32.rgba ${PROJECT_SOURCE_DIR}/data/veltrano-64.rgba)
target_link_libraries(Veltrano PRIVATE veltrano_ui)

include(GNUInstallDirs)
install(TARGETS Veltrano RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/veltrano.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/veltrano.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 32 64)
  install(FILES ${PROJECT_SOURCE_DIR}/data/veltrano-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME veltrano.png)
endforeach()
