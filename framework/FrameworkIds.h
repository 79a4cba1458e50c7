// Ids that the framework layer uses: its command ids and the strings of its
// reports, which every program's string table carries. Read by the resource
// compiler too, so it holds only #define lines.
#pragma once

#define ID_HELP 0xE146

#define IDS_NO_ERROR_MESSAGE 0xF020
#define IDS_OUT_OF_MEMORY 0xF023
#define IDS_FAILED_TO_LAUNCH_HELP 0xF107
#define IDS_INTERNAL_ERROR 0xF108
#define IDS_COMMAND_FAILED 0xF109
