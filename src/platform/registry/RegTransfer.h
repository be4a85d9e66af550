#pragma once

#include <QString>

class QIODevice;
class RegistryStore;
class TRegHash;

// Applies registry-editor text (the ".reg" format) to a registry store: keys created or opened,
// values set or deleted, key trees deleted.
namespace RegTransfer {

// Reads the stream from its position to its end (UTF-8, or UTF-16LE after its byte-order mark)
// and applies it line by line. 0 when every line was applied; 11 for text that cannot be read
// (what came before the bad line stays applied); 87 without a readable stream; otherwise the
// store's error of the first failing change.
int ImportRegText(QIODevice *stream, RegistryStore &store);
int ImportRegText(QIODevice *stream); // into RegistryStore::instance()

// The seven root names ("HKEY_CLASSES_ROOT" .. "HKEY_DYN_DATA"), each with its registry handle
// value; short forms such as HKLM are not among them.
const TRegHash &RootKeys();
// The root's own spelling of a handle value from RootKeys(); empty for any other value.
QString RootNameOf(quint32 handle);

} // namespace RegTransfer
