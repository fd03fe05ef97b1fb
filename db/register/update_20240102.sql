/* Register database: reference rows and the period tree procedure.
   The file is in the Windows code page (cp1251); statements end with "@". */

insert into months (id, name) values (1, 'январь')@
insert into months (id, name) values (2, 'февраль')@
insert into months (id, name) values (3, 'март')@
insert into months (id, name) values (4, 'апрель')@
insert into months (id, name) values (5, 'май')@
insert into months (id, name) values (6, 'июнь')@
insert into months (id, name) values (7, 'июль')@
insert into months (id, name) values (8, 'август')@
insert into months (id, name) values (9, 'сентябрь')@
insert into months (id, name) values (10, 'октябрь')@
insert into months (id, name) values (11, 'ноябрь')@
insert into months (id, name) values (12, 'декабрь')@

insert into medp_t (id, naim, fnaim) values ('1', 'КС', 'круглосуточный стационар')@
insert into medp_t (id, naim, fnaim) values ('2', 'ДСП', 'дневной стационар при поликлинике')@
insert into medp_t (id, naim, fnaim) values ('3', 'СД', 'стационар на дому')@
insert into medp_t (id, naim, fnaim) values ('4', 'СПС', 'дневной стационар при стационаре')@
insert into medp_t (id, naim, fnaim) values ('5', 'АПП', 'амбулаторно-поликлиническая помощь')@

insert into cs_type (code, naim) values (1, 'несчастный случай на производстве')@
insert into cs_type (code, naim) values (2, 'тяжелый несчастный случай на производстве')@
insert into cs_type (code, naim) values (3, 'профессиональное заболевание')@

/* The year node "YYYY год" and its twelve month nodes named from months.
   Nodes that exist already are kept, so a second call for a year adds nothing. */
create procedure build_tree (n_year smallint)
as
  declare variable year_id integer;
  declare variable month_id smallint;
  declare variable month_name varchar(15);
begin
  select first 1 id_cur from tree
   where years = :n_year and months is null
   order by id
    into :year_id;
  if (year_id is null) then
  begin
    year_id = gen_id(gen_tree_id, 1);
    insert into tree (id, id_cur, id_par, years, months, naim)
    values (:year_id, :year_id, null, :n_year, null, :n_year || ' год');
  end
  for select id, name from months order by id into :month_id, :month_name do
  begin
    if (not exists(select 1 from tree where years = :n_year and months = :month_id)) then
      insert into tree (id_par, years, months, naim)
      values (:year_id, :n_year, :month_id, :month_name);
  end
end@

commit@
