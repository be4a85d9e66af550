#pragma once

// The payroll-link module's longer statements, in the engine's dialect.
namespace PayrollLinkStatements {

// One row per registered company with its setting, template, program and data source.
inline const char *const connectionInfo =
    "select case when p.DefaultDriver is null then d.PayrollProgDir else s.DataSource end as DataSource1, "
    "r.Code as CompanyId, s.DataSource, s.UserName, s.Password, t.ProgramId, s.Active, s.TemplateId, r.CompanyName, "
    "d.Code, d.CompanyName, d.DSNName, d.PayrollDataLocation, d.IsActive, d.Driver, d.PayrollProgDir, d.LinkingKey "
    "from Registration r left outer join PLSetting s on s.CompanyId = r.Code "
    "left outer join PLTemplate t on t.Id = s.TemplateId "
    "left outer join PLProgram p on p.Id = t.ProgramId "
    "left outer join PLCompanyDSN d on d.Code = r.Code order by r.Code";

// The dictionary rows the payroll fields of one template dataset point to.
inline const char *const linkingKeys =
    "select pf.TemplateId, pf.DatasetName, f.FieldName, f.TableName from PLPayrollField pf "
    "inner join rbField f on f.Id = pf.HRFieldId where pf.TemplateId = :TemplateId and pf.DatasetName = :DatasetName";

// An empty counter reads as 0.
inline const char *const advanceTemplateCounter =
    "update PLProgram set TemplateGenKey = coalesce(TemplateGenKey, 0) + 1 where Id = :Id";

} // namespace PayrollLinkStatements
