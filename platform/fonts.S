/* fonts.S -- the four DejaVu Sans faces built into the program, so text never depends on what
   fonts the machine has. text.cpp reads each one between its _start and _end symbols. */

    .section .rodata

    .global zorbi_font_regular_start
    .global zorbi_font_regular_end
    .type zorbi_font_regular_start, @object
    .balign 16
zorbi_font_regular_start:
    .incbin "DejaVuSans.ttf"
zorbi_font_regular_end:
    .size zorbi_font_regular_start, zorbi_font_regular_end - zorbi_font_regular_start

    .global zorbi_font_bold_start
    .global zorbi_font_bold_end
    .type zorbi_font_bold_start, @object
    .balign 16
zorbi_font_bold_start:
    .incbin "DejaVuSans-Bold.ttf"
zorbi_font_bold_end:
    .size zorbi_font_bold_start, zorbi_font_bold_end - zorbi_font_bold_start

    .global zorbi_font_oblique_start
    .global zorbi_font_oblique_end
    .type zorbi_font_oblique_start, @object
    .balign 16
zorbi_font_oblique_start:
    .incbin "DejaVuSans-Oblique.ttf"
zorbi_font_oblique_end:
    .size zorbi_font_oblique_start, zorbi_font_oblique_end - zorbi_font_oblique_start

    .global zorbi_font_bold_oblique_start
    .global zorbi_font_bold_oblique_end
    .type zorbi_font_bold_oblique_start, @object
    .balign 16
zorbi_font_bold_oblique_start:
    .incbin "DejaVuSans-BoldOblique.ttf"
zorbi_font_bold_oblique_end:
    .size zorbi_font_bold_oblique_start, zorbi_font_bold_oblique_end - zorbi_font_bold_oblique_start

    .section .note.GNU-stack,"",@progbits
