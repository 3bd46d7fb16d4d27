// Identifiers of the program's resources and of the dialog's controls.
#pragma once

#define IDS_APP_TITLE 103
#define IDS_CLASS_NAME 109
#define IDI_VITRASCOPE 107
#define IDI_SMALL 108
#define IDD_CONFIGURATIONS 103

#define IDC_EFFECT 1001
#define IDC_THRESHOLD 1002
#define IDC_CYCLES 1003
#define IDC_ISFULL 1004
