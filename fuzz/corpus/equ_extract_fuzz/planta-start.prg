; ==========================================================
; PLANTA.PRG  -  Programa del controlador de la línea 2
; Versión 3.1   Definiciones EQU de entradas, salidas y memorias
; ==========================================================

;----- Entradas digitales
PULS_MARCHA EQU 16        ; entrada 0
PULS_PARADA equ 17        ; entrada 1
FINCARRERA1 Equ 18        ; entrada 2
FINCARRERA2 EQU 19        ; entrada 3
SENSOR_NIV  equ 20        ; entrada 4
TERMICO     Equ 21        ; entrada 5
PRESOSTATO  EQU 22        ; entrada 6
SETA_EMERG  equ 23        ; entrada 7

;----- Salidas
MOTOR1 equ 100   ; salida
MOTOR2 Equ 101   ; salida
BOMBA EQU 102   ; salida
VALVULA_A equ 103   ; salida
VALVULA_B Equ 104   ; salida
SIRENA EQU 105   ; salida
LUZ_VERDE equ 106   ; salida
LUZ_ROJA Equ 107   ; salida
SALIDA_AUX equ 108RESERVA    equ 109   ; escrita por el editor viejo

;----- Memorias de trabajo (hex)
FLAG_A equ &H9
flag_b EQU &hC
CONTADOR_PIEZAS equ 200     ; total del turno
AÑO        EQU 40
TEMP_HORNO  equ 3 0
HORAS       equ 301 ; horas de marcha

; Programa principal
INICIO:
	OR VALVULA_B
; paso 1: secuencia de arranque
	RST PULS_PARADA
	AND	SIRENA
	ANDN PULS_PARADA

	LD	VALVULA_B
	OR	MOTOR2
	SET	TERMICO
	OUT	VALVULA_A
	LD	PRESOSTATO
	RST	LUZ_VERDE
	SET SETA_EMERG
	OUT	FINCARRERA1
	RST	LUZ_VERDE
	AND	SIRENA
	ORN	SIRENA
	RST BOMBA
	ORN FINCARRERA1
	ORN	FINCARRERA1
	ORN MOTOR2
	RST PULS_MARCHA
	AND	LUZ_ROJA
	OR	SETA_EMERG
	ORN	FINCARRERA1
	SET SENSOR_NIV
	SET SIRENA
	ANDN	SETA_EMERG
	OUT	SETA_EMERG
	OR	MOTOR1

	RST SENSOR_NIV
	LD LUZ_VERDE
	ANDN	VALVULA_B
	JP	SEQUENCIA_4
	LD	PRESOSTATO
	OR	FINCARRERA2
; paso 37: secuencia de arranque
; paso 38: secuencia de arranque
	AND VALVULA_A
; paso 40: secuencia de arranque
	ANDN SENSOR_NIV
	RST	LUZ_ROJA
	ORN	LUZ_ROJA
	JP	SEQUENCIA_4
	JP	SEQUENCIA_0
	SET LUZ_ROJA
	LD PRESOSTATO
	OR PULS_MARCHA
	AND	MOTOR1
	RST	SETA_EMERG
	RST SETA_EMERG
	OUT SETA_EMERG
	OUT	PRESOSTATO
	LD PULS_MARCHA
	OUT	VALVULA_A
	RST	VALVULA_A
	JP	SEQUENCIA_2
	RST	PRESOSTATO
	LD LUZ_ROJA
	AND FINCARRERA2
	OUT LUZ_ROJA
	RST FINCARRERA1
	ANDN	LUZ_VERDE
	OR TERMICO
; paso 65: secuencia de arranque
	ORN SENSOR_NIV
	ORN	VALVULA_A
	LD PULS_MARCHA
	AND	SENSOR_NIV
	OUT	PULS_MARCHA
	OUT	BOMBA
	OR PULS_PARADA
	ORN SIRENA
	OR	SENSOR_NIV
; paso 75: secuencia de arranque
	OR PULS_MARCHA


	AND	PULS_PARADA
	ORN FINCARRERA2
; paso 81: secuencia de arranque
	LD	FINCARRERA2
	AND	LUZ_VERDE
	OUT	MOTOR1
	ORN SETA_EMERG
	SET PRESOSTATO


	AND	SETA_EMERG
	SET FINCARRERA2
	RST	SENSOR_NIV

	AND VALVULA_B
	OUT TERMICO
	ANDN	BOMBA
	AND	VALVULA_A
	ORN	PULS_MARCHA
	SET	FINCARRERA1
	OUT	FINCARRERA2
	OR MOTOR1
	SET	VALVULA_B
	ORN	BOMBA
; paso 103: secuencia de arranque
	ANDN	FINCARRERA1
; paso 105: secuencia de arranque
	JP	SEQUENCIA_1
	OUT	FINCARRERA1

; paso 109: secuencia de arranque
	ANDN MOTOR1
; paso 111: secuencia d