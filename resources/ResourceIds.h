// Identifiers of the program's resources and of the dialog's controls.
#pragma once

// The screen saver settings list a saver under its string 1.
#define IDS_DESCRIPTION 1
#define IDS_APP_TITLE 103
#define IDS_CLASS_NAME 109
#define IDI_VITRASCOPE 107
#define IDI_SMALL 108
#define IDD_CONFIGURATIONS 103
// The system looks for a program's manifest and its version under id 1.
#define IDR_APPLICATION_MANIFEST 1
#define IDR_VERSION_INFO 1

#define IDC_EFFECT 1001
#define IDC_THRESHOLD 1002
#define IDC_CYCLES 1003
#define IDC_ISFULL 1004
