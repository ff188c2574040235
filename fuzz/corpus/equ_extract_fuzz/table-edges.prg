CONTADOR EQU 0          ; primera direccion
TEMPORIZ1 equ 1
PENULTIMA  EQU 575
ULTIMA_EQU EQU 576      ; la ultima del archivo EQU
RESERVA_1 Equ 579
RESERVA_2 EQU 580       ; la ultima de la tabla
MEDIO EQU 2.5
