FLAG    equ 12
X  EQU &H1F
;comment equ 3
bad equ
