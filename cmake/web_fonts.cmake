# The faces the browser build packs, from Debian's font packages, each as the engine names its family
# (engine/render/font_files_web.cpp names the same files): family, file, face in the file, and the
# name it is packed under. The whole Chinese and Japanese collection is 19 MB; the site holds each
# face cut down to the letters the game draws (web/subset_fonts.py; tests/web/subset_fonts_test.py).
set(ZORAVEL_WEB_FACES
  "Andika" /usr/share/fonts/truetype/andika/Andika-Regular.ttf 0 Andika-Regular.ttf
  "Noto Sans CJK JP" /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc 0 NotoSansCJKjp-Regular.otf
  "Noto Sans CJK SC" /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc 2 NotoSansCJKsc-Regular.otf
  "DejaVu Sans" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 0 DejaVuSans.ttf)

# The faces as arguments of web/subset_fonts.py, into ${out_var}.
function(zoravel_web_face_args out_var)
  set(args "")
  set(faces ${ZORAVEL_WEB_FACES})
  while(faces)
    list(POP_FRONT faces family source index name)
    list(APPEND args --face ${family} ${source} ${index} ${name})
  endwhile()
  set(${out_var} ${args} PARENT_SCOPE)
endfunction()
