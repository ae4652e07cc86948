# Copies the images named in IMAGES (separated by commas) from SOURCE into
# DESTINATION, skipping names that already exist there so that a user's own
# images of the same name are kept.
string(REPLACE "," ";" images "${IMAGES}")
foreach(name IN LISTS images)
  if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY "${SOURCE}/${name}" DESTINATION "${DESTINATION}")
  endif()
endforeach()
