#pragma once
// The input boxes' resource and control identifiers, shared by input_boxes.rc and the runtime. Macros,
// since the resource compiler reads only the preprocessor's language.
#define IDD_INPUT_BOX 101
#define IDD_MASKED_INPUT_BOX 102
#define IDC_INPUT_PROMPT 200
#define IDC_INPUT_ENTRY 201
