#pragma once
// clientform: the access settings window; forwards every event to its presenter
// and shows the presenter's fields afterwards.
#include <QLineEdit>

#include "setup/access_form.h"
#include "setup/widgets/form_parts.h"

namespace vestra::setup::widgets {

class AccessWindow : public FixedWindow {
public:
    AccessWindow(AccessForm& form, std::function<void()> on_close);
    // Shows the presenter's fields.
    void refresh();

private:
    // Hands the typed texts to the presenter, runs the handler, shows the result.
    void forward(void (AccessForm::*handler)());

    AccessForm& form_;
    QLineEdit* master_;
    QLineEdit* password_;
};

}  // namespace vestra::setup::widgets
