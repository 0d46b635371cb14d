/*
 * SampleDialog only makes TcDataDialog's layout helpers callable from a test. SampleList keeps one
 * Layout callback per grid frame, in the order the frames were added: frmMain first, then each
 * detail from addDetail. FormCreate gives each frame that has a callback a new SampleDialog, lets
 * the callback fill it, makes it the frame's EditDialog, and then opens the main dataset.
 * addDetail must therefore run before FormCreate, or the detail gets no dialog.
 */
#pragma once

// The framework's own fixture: a browse window over any dataset, with a
// second grid that follows the first, and an edit dialog that a test lays out.
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/DetailLink.h"
#include "framework/TcData.h"
#include "framework/TcDataDialog.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"

#include <QVBoxLayout>

#include <functional>

namespace velmora::test {

class SampleDialog : public TcDataDialog {
    Q_OBJECT
public:
    explicit SampleDialog(TfrmGrid *owner)
        : TcDataDialog(owner)
    {
        setObjectName(QStringLiteral("fSampleDijalog"));
    }
    using TcDataDialog::addCheckBox;
    using TcDataDialog::addColumns;
    using TcDataDialog::addComboBox;
    using TcDataDialog::addEdit;
    using TcDataDialog::addLookup;
    using TcDataDialog::addMemo;
    using TcDataDialog::addPage;
    using TcDataDialog::place;
};

class SampleList : public TcData {
    Q_OBJECT
public:
    using Layout = std::function<void(SampleDialog *)>;

    // The layout, which may be empty, becomes entry 0 of m_layouts and pairs with the first of
    // gridFrames().
    SampleList(data::Dataset *dataset, const QList<GridColumn> &columns, Layout layout = {})
        : m_dataset(dataset)
        , m_layouts{std::move(layout)}
    {
        setObjectName(QStringLiteral("fSample"));
        frmMain->setDataset(dataset, columns);
    }

    // A second grid under the first, following its current row.
    TfrmGrid *addDetail(data::Dataset *detail, const QString &sql, const QStringList &masterFields, const QList<GridColumn> &columns,
                        Layout layout = {})
    {
        frmDetail = addGridFrame(QStringLiteral("frmDetail"));
        frmDetail->setDataset(detail, columns);
        clientLayout()->addWidget(frmDetail, 1);
        link = linkDetail(detail, m_dataset, sql, masterFields);
        // The layout is appended even when empty, so entry i stays paired with grid frame i.
        m_layouts << std::move(layout);
        return frmDetail;
    }

    void FormCreate() override
    {
        TcData::FormCreate();
        const QList<TfrmGrid *> frames = gridFrames();
        for (int i = 0; i < frames.size(); ++i) {
            // An empty std::function skips its frame, and that frame gets no SampleDialog.
            if (!m_layouts.value(i))
                continue;
            auto *dialog = new SampleDialog(frames[i]);
            m_layouts[i](dialog);
            frames[i]->EditDialog = dialog;
        }
        // Only m_dataset is opened here.
        m_dataset->open();
    }

    // Null when the frame's EditDialog is not a SampleDialog.
    SampleDialog *dialog(TfrmGrid *frame) const { return qobject_cast<SampleDialog *>(frame->EditDialog); }

    TfrmGrid *frmDetail = nullptr;
    DetailLink *link = nullptr;

private:
    data::Dataset *m_dataset;
    QList<Layout> m_layouts;
};

} // namespace velmora::test
