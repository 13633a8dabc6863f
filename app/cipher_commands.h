#pragma once
// The menu "高级": the editor's text to an encrypted file and back, in the legacy format under a numeric
// password or sealed (age) under a passphrase.

void encryptCommand();
// Reads a legacy file with its password, or a sealed one with its passphrase.
void decryptCommand();
// "安全加密": the editor's text to a sealed file.
void sealCommand();

// scrypt's work factor for the files sealCommand writes; tests lower it to keep their runs short.
extern int sealWorkFactor;
