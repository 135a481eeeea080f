// Identifiers of the window-system tests' resource script and of their dialog procedures.
#pragma once

// Dialog templates, passed through MAKEINTRESOURCEW, so each value must fit in 16 bits.
#define IDD_GENERAL 200
#define IDD_LAYOUT 201
#define IDD_NOTES 202
#define IDD_WIZARD_NAME 210
#define IDD_WIZARD_OPTIONS 211
#define IDD_WIZARD_DONE 212
#define IDD_OUTER 220
#define IDD_INNER 221
#define IDD_CONTROLS 230

// A string resource, used as a page title in place of a text pointer.
#define IDS_NOTES_TITLE 300

// Controls. Dialog procedures compare them with LOWORD(wParam), and an identifier need be unique
// just within its dialog: IDC_ANSWER serves both the outer and the inner one.
#define IDC_TITLE 1001
#define IDC_COPIES 1002
#define IDC_NOTES 1003
#define IDC_AGREE 1004
#define IDC_MORE 1005
#define IDC_ANSWER 1006
#define IDC_NUMBER 1010
#define IDC_SPIN 1011
#define IDC_PORTRAIT 1012
#define IDC_LANDSCAPE 1013
#define IDC_COLLATE 1014
#define IDC_STAPLE 1015
#define IDC_PAPER 1016
#define IDC_FONT 1017
#define IDC_COLOUR 1018
#define IDC_TRAYS 1019
#define IDC_DARKNESS 1020
#define IDC_JOBS 1021
#define IDC_TABS 1022
#define IDC_MEMO 1023
#define IDC_PIN 1024
#define IDC_STATUS 1025
#define IDC_PREVIEW 1026
