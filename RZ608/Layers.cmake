# The folders of the program, lowest first. A folder's sources may include its own
# headers and those of the folders its line names (USES), nothing else of RZ608/; LIBS
# are the libraries outside RZ608/ it builds on. A folder names only lines above its own,
# so no include runs up and the folders form no circle.
#
# RZ608/CMakeLists.txt makes one static library of each line, linked to what the line
# names; tools/check_layers.py reads the same lines and fails the build and the tests
# when an include of a folder's sources is not in its line.
rz608_layer(base         LIBS RZCommon)
rz608_layer(calcupdate   LIBS Qt6::Core)
rz608_layer(dataexchange LIBS RZCommon)
rz608_layer(models       LIBS RZCommon)
rz608_layer(messages     USES base LIBS RZCommon)
rz608_layer(settings     USES base LIBS RZCommon)
rz608_layer(about        USES base messages settings LIBS RZCommon)
rz608_layer(enginehost   USES base messages LIBS RZCommon JornAppIF)
rz608_layer(instance     USES base)
rz608_layer(options      USES dataexchange messages settings LIBS RZCommon)
rz608_layer(documents    USES base messages LIBS RZCommon)
rz608_layer(update       USES base about messages settings LIBS RZCommon TavrinHttpApi)
rz608_layer(keylog       USES base documents messages settings LIBS RZCommon)
rz608_layer(picture      USES base documents enginehost messages LIBS RZCommon JPEG::JPEG)
rz608_layer(mainframe    USES base about dataexchange documents enginehost instance keylog
                              messages models options picture settings LIBS RZCommon JornAppIF)
rz608_layer(app          USES base about calcupdate dataexchange documents enginehost instance
                              keylog mainframe messages models options picture settings update
                         LIBS RZCommon Parvel)
