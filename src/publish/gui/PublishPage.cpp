/*
 * Lays out the Publish settings page as a form of line edits and check boxes. It fills the form
 * from a TPublishOptions and reads one back with every text trimmed. On Check it moves the focus
 * to the field most likely at fault for the options' problem. Each widget gets an object name of
 * its own, and the commands warning is shown exactly while the accept box is checked.
 */
#include "publish/gui/PublishPage.h"

#include "publish/BrokerUrl.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace Quorvel1 {

namespace {

// The line edit is owned by `parent`, so Qt deletes it with the page; the object name is fixed and
// the accessible name is translated.
QLineEdit* Field(QWidget* parent, const char* name, const QString& accessible)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessible);
    return field;
}

} // namespace

TPublishPage::TPublishPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPublish"));
    edBroker = Field(this, "edBroker", tr("Broker"));
    edBroker->setPlaceholderText(tr("mqtt://HOST:1883 or mqtts://HOST:8883; empty: off"));
    edUser = Field(this, "edUser", tr("User"));
    edPasswordFile = Field(this, "edPasswordFile", tr("Password file"));
    edPasswordFile->setPlaceholderText(tr("a file whose first line is the password"));
    edCAFile = Field(this, "edCAFile", tr("CA file"));
    edCAFile->setPlaceholderText(tr("empty: the system's certificate authorities"));
    cbCheckHostName = new QCheckBox(tr("Check the broker's &host name"), this);
    cbCheckHostName->setObjectName(QStringLiteral("cbCheckHostName"));
    edClientId = Field(this, "edClientId", tr("Client id"));
    edClientId->setPlaceholderText(tr("empty: made from this computer and the site"));
    edBaseTopic = Field(this, "edBaseTopic", tr("Base topic"));
    cbDiscovery = new QCheckBox(tr("Home Assistant &discovery"), this);
    cbDiscovery->setObjectName(QStringLiteral("cbDiscovery"));
    cbAcceptCommands = new QCheckBox(tr("Accept &commands (clear a unit's alarms)"), this);
    cbAcceptCommands->setObjectName(QStringLiteral("cbAcceptCommands"));
    lblCommandsWarning = new QLabel(
        tr("Anyone who may publish to the broker can then clear alarms on this site."), this);
    lblCommandsWarning->setObjectName(QStringLiteral("lblCommandsWarning"));
    lblCommandsWarning->setWordWrap(true);
    // Hidden at first; the toggled connection below then keeps it in step with the box.
    lblCommandsWarning->setVisible(false);
    connect(cbAcceptCommands, &QCheckBox::toggled, lblCommandsWarning, &QLabel::setVisible);

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Broker:"), edBroker);
    form->addRow(tr("&User:"), edUser);
    form->addRow(tr("&Password file:"), edPasswordFile);
    form->addRow(tr("C&A file:"), edCAFile);
    // An empty label puts the check box in the field column, under the CA file it depends on.
    form->addRow(QString(), cbCheckHostName);
    form->addRow(tr("C&lient id:"), edClientId);
    form->addRow(tr("Base &topic:"), edBaseTopic);
    form->addRow(QString(), cbDiscovery);
    form->addRow(QString(), cbAcceptCommands);
    form->addRow(QString(), lblCommandsWarning);
}

void TPublishPage::SetOptions(const TPublishOptions& options)
{
    edBroker->setText(options.Broker);
    edUser->setText(options.User);
    edPasswordFile->setText(options.PasswordFile);
    edCAFile->setText(options.CAFile);
    cbCheckHostName->setChecked(options.CheckHostName);
    edClientId->setText(options.ClientId);
    edBaseTopic->setText(options.BaseTopic);
    cbDiscovery->setChecked(options.Discovery);
    cbAcceptCommands->setChecked(options.AcceptCommands);
    // setChecked emits toggled only when the state changes, so the label is set here as well, for
    // a box that already had this state.
    lblCommandsWarning->setVisible(options.AcceptCommands);
}

TPublishOptions TPublishPage::Options() const
{
    TPublishOptions options;
    // Each text is trimmed as it is read, so a field holding only spaces reads as empty; for
    // Broker that means publishing off.
    options.Broker = edBroker->text().trimmed();
    options.User = edUser->text().trimmed();
    options.PasswordFile = edPasswordFile->text().trimmed();
    options.CAFile = edCAFile->text().trimmed();
    options.CheckHostName = cbCheckHostName->isChecked();
    options.ClientId = edClientId->text().trimmed();
    options.BaseTopic = edBaseTopic->text().trimmed();
    options.Discovery = cbDiscovery->isChecked();
    options.AcceptCommands = cbAcceptCommands->isChecked();
    return options;
}

QString TPublishPage::Check()
{
    const TPublishOptions options = Options();
    const QString problem = options.Problem();
    if (problem.isEmpty())
        return problem;
    // The culprit is guessed from the options, not from the problem's wording. A broker that does
    // not parse is blamed first, then a user without a password file, then a host check turned
    // off, which needs a CA file; anything else falls to the base topic.
    QWidget* culprit = edBroker;
    if (ParseBrokerUrl(options.Broker)) {
        if (!options.User.isEmpty() && options.PasswordFile.isEmpty())
            culprit = edPasswordFile;
        else if (!options.CheckHostName)
            culprit = edCAFile;
        else
            culprit = edBaseTopic;
    }
    // The focus is moved by the program, not by Tab or a click, and the problem's sentence is
    // returned unchanged.
    culprit->setFocus(Qt::OtherFocusReason);
    return problem;
}

} // namespace Quorvel1
