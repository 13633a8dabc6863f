#include "app/document.h"

#include <string_view>
#include <utility>

#include "platform/runtime.h"

int contentModified = 0;
bool commandRunning = false;
TextEncoding documentEncoding = TextEncoding::gbk;

void onEditorTextChanged() {
  contentModified = 1;
  if (runtime().editorEmpty()) documentEncoding = TextEncoding::gbk;
}

void loadDocument(std::string bytes) {
  const TextEncoding encoding = encodingOf(std::string_view(bytes).substr(0, bytes.find('\0')));
  runtime().setEditorText(std::move(bytes), encoding);
  contentModified = 0;
  // A byte-order mark alone shows as an empty editor, which holds a new document.
  documentEncoding = runtime().editorEmpty() ? TextEncoding::gbk : encoding;
}

std::string documentBytes() { return runtime().editorText(documentEncoding); }
