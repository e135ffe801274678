# SPDX-License-Identifier: GPL-3.0-or-later
# Copies the fixture files FILES (under BASE) into the fresh directory OUT, each named after its path, so that
# the fixtures stay the one copy in the source tree.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(file IN LISTS FILES)
    file(RELATIVE_PATH name ${BASE} ${file})
    string(REPLACE "/" "_" name ${name})
    configure_file(${file} ${OUT}/${name} COPYONLY)
endforeach()
