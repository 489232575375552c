/*
 * Builds the filter controls shared by the log windows and keeps their texts, starting date and
 * mode in one place. The constructor creates the widgets as children of the given parent or of the
 * group box, so Qt deletes them with it. The owner then sets the texts, places the date row in a
 * layout of its own and reads the values directly from the spins and the address box.
 */
#include "logviews/LogFilterControls.h"

#include "config/CurrentText.h"
#include "logviews/LogTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    return spin;
}
} // namespace

TLogFilterControls::TLogFilterControls(QWidget* parent, const char* groupName, int modes)
    : Group(new QGroupBox(parent)), Buttons(new QButtonGroup(parent)), lblYear(new QLabel(parent)),
      lblMonth(new QLabel(parent)), lblDay(new QLabel(parent)),
      seYear(Spin(parent, "seYear", 2000, 2100)), seMonth(Spin(parent, "seMonth", 1, 12)),
      seDay(Spin(parent, "seDay", 1, 31)), cbAddress(new QCheckBox(parent)),
      seAddress(Spin(parent, "seAddress", 1, 254)) {
    Group->setObjectName(groupName);
    auto* items = new QHBoxLayout(Group);
    for (int i = 0; i < modes; ++i) {
        Items.push_back(new QRadioButton(Group));
        // The button id equals the index in Items, so Mode and SetMode speak of the same number.
        Buttons->addButton(Items.back(), i);
        items->addWidget(Items.back());
    }
    // A screen reader names each spin by the label after it.
    lblYear->setBuddy(seYear);
    lblMonth->setBuddy(seMonth);
    lblDay->setBuddy(seDay);
    cbAddress->setObjectName("cbAddress");
    // The box starts unticked and toggled is sent only on a change, so the first state must be set
    // by hand.
    seAddress->setEnabled(false);
    QObject::connect(cbAddress, &QCheckBox::toggled, seAddress, &QWidget::setEnabled);
}

// itemTexts must point to at least as many texts as there are radio items.
void TLogFilterControls::ApplyLanguage(const TTextPair& title, const TTextPair* itemTexts) {
    Group->setTitle(CurrentText(title));
    for (std::size_t i = 0; i < Items.size(); ++i)
        Items[i]->setText(CurrentText(itemTexts[i]));
    lblYear->setText(CurrentText(YearLabelText));
    lblMonth->setText(CurrentText(MonthLabelText));
    lblDay->setText(CurrentText(DayLabelText));
    cbAddress->setText(CurrentText(SpecifyAddressText));
    // The address spin has no label of its own: the box before it names it.
    QString address = cbAddress->text();
    // The colon is there for the eye only; the spoken name goes without it.
    if (address.endsWith(':'))
        address.chop(1);
    seAddress->setAccessibleName(address);
}

void TLogFilterControls::SetToday() {
    const QDate today = QDate::currentDate();
    seYear->setValue(today.year());
    seMonth->setValue(today.month());
    seDay->setValue(today.day());
}

// Gives -1 while no item is checked, so a mode should be set before this is read.
int TLogFilterControls::Mode() const {
    return Buttons->checkedId();
}

void TLogFilterControls::SetMode(int mode) {
    // The mode must be from 0 to the number of items less one. Checking one item unchecks the
    // others in the group.
    Items[std::size_t(mode)]->setChecked(true);
}

void TLogFilterControls::AddDateRow(QHBoxLayout* row) {
    for (auto [label, spin] : {std::pair{lblYear, seYear}, {lblMonth, seMonth}, {lblDay, seDay}}) {
        row->addWidget(spin);
        row->addWidget(label);
    }
    row->addSpacing(12);
    row->addWidget(cbAddress);
    row->addWidget(seAddress);
    // The stretch takes up the spare width and keeps the controls together at the start of the
    // row.
    row->addStretch(1);
}
