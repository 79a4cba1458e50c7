// Resource ids of Quillan. Read by the resource compiler too.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDM_ABOUTBOX 0x0010

#define IDC_SOURCE_PATH 1000
#define IDC_BROWSE_SOURCE 1001
#define IDC_OUTPUT_PATH 1002
#define IDC_BROWSE_OUTPUT 1003
#define IDC_MODE_FIXED_SIZE 1004
#define IDC_MODE_EQUAL_PARTS 1005
#define IDC_MODE_CHAR_COUNT 1006
#define IDC_FIXED_SIZE_KB 1007
#define IDC_PART_COUNT 1008
#define IDC_CHAR_COUNT 1009

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
