#pragma once

#include "platform/UiServices.h"

// What the e-mail service shows nobody: every message goes to the program's error output (the
// service's journal), and a question gets the answer that changes nothing.
class ServiceUiServices : public DefaultUiServices
{
public:
    DialogAnswer showDialog(const DialogRequest &request) override;
    DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request) override;
};
