# Copies SOURCE/*.txt into DESTINATION, skipping names that already exist
# there so that a user's own images of the same name are kept.
file(GLOB images "${SOURCE}/*.txt")
foreach(image IN LISTS images)
  get_filename_component(name "${image}" NAME)
  if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY "${image}" DESTINATION "${DESTINATION}")
  endif()
endforeach()
